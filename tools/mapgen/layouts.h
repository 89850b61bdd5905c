// The two province layouts: the hand-made sample province and the N x N block city.
#pragma once

#include <cstdint>
#include <string>

#include "tools/mapgen/model.h"

// The sample province: a part of Ankara (province 6) around the engine's starting view,
// a motorway and the D-200 state road east to Elmadag, and Yahsihan / Kirikkale across
// the border in province 71. Fills the model up to and including the graph, the turn
// bans, POIs, buildings, land use, administrative areas and the notes.
bool mg_build_sample(mg_model* m, uint64_t seed, std::string* error);

// A province of n x n city blocks centred on the same place.
bool mg_build_blocks(mg_model* m, int n, uint64_t seed, std::string* error);

// The town centre: the engine's fixed starting look-at point.
inline constexpr int32_t MG_CENTRE_X = 3648504;
inline constexpr int32_t MG_CENTRE_Y = 4851397;
