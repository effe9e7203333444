# The ctest labels of this folder's source files (tovin_test_label, cmake/TovinTargets.cmake): the files of
# one label build as a program of their own; a file carries one label at most, the unlisted ones none.
# The chat tests start the agent's workers against the fake services; the edit tests run the edit tool on a
# worker thread, as the agent does; the service tests run two generations at once.
tovin_test_label(threads
  ChatTest.cpp
  Tools/EditsTest.cpp
  Tools/ServicesTest.cpp)
