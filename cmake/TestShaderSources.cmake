# cmake -DRUNTIME_DIR=<runtime shader folder> -DTEST_DIR=<test programs> -DOUT_DIR=<folder> -P TestShaderSources.cmake
# A copy of the runtime's shader folder with the test programs under Tests/ and the tests' manifest lines
# after the runtime's: the pack builder then reads the runtime's includes as it does for the runtime's pack.
file(REMOVE_RECURSE ${OUT_DIR})
file(COPY ${RUNTIME_DIR}/ DESTINATION ${OUT_DIR})
file(COPY ${TEST_DIR}/ DESTINATION ${OUT_DIR}/Tests PATTERN Manifest.txt EXCLUDE)
file(READ ${TEST_DIR}/Manifest.txt TEST_MANIFEST)
file(APPEND ${OUT_DIR}/Manifest.txt "${TEST_MANIFEST}")
