#pragma once

struct TSLanguage;

// The entry points of the pinned grammars, null where this build has none.
namespace Kav::Grammars {

const TSLanguage* c();
const TSLanguage* cpp();
const TSLanguage* python();
const TSLanguage* cSharp();
const TSLanguage* json();
const TSLanguage* bash();
const TSLanguage* toml();
const TSLanguage* yaml();
bool available();

} // namespace Kav::Grammars
