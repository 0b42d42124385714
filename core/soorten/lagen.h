#pragma once
// Clip layers of the humanoid species (lagen = layers): the looping sampler
// of one authored clip, the crowd clip set made from a rig's clips, named
// clip entries, model-space bone turns, and the species' own motion laid
// over a base clip (Grax, Talqin, Vorrak).

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/skeleton.h"
#include "core/soorten/clips.h"

namespace mirt::core::soorten {

// Plays a copy of the clip looped over `period` seconds (t wrapped into
// [0, period)); returns the identity root.
ClipPoseFn anim_clip_pose(AnimClip clip, float period);

// For each (name, id) pair whose name a clip carries exactly, one looping
// entry of the first such clip, its seconds the clip's duration but at
// least 0.2; other pairs are passed over.
std::vector<SpeciesClip> clip_entries_by_name(std::span<const std::pair<std::string_view, std::uint16_t>> pairs,
                                              std::span<const AnimClip> clips);

// The crowd clip set of a rig's clips: idle (the "idle" clip, else the
// first; at least 0.5 s), walk, jog and run by name (at least 0.2 s), then
// the postures over the idle clip (houding.h) in bake order: 4, 5, 8, 9,
// 11 to 16, 17 (with a walk clip), 18 and 6. Empty for a rig without clips.
std::vector<SpeciesClip> bake_crowd_clips(std::span<const AnimClip> clips);

// Turns a bone and everything below it by `delta` about its own origin, the
// axis taken in model space.
void rotate_bone_in_model_space(const Skeleton& skeleton, Pose& pose, std::uint32_t bone, const Quat& delta);

enum class SpeciesLayer : std::uint8_t { Grax, Talqin, Vorrak };

// The species' motion on top of the base clip of that id and cycle, and the
// figure's lift for the id. A bone the layer names that the rig lacks stops
// the program ("grax-bot", "talqin-bot", "vorrak-bot").
ClipPoseFn species_layer(SpeciesLayer species, ClipPoseFn base, std::uint16_t clip_id, float seconds);

// Every clip of the set wrapped in the species layer with its id and seconds.
std::vector<SpeciesClip> layered_clips(SpeciesLayer species, std::vector<SpeciesClip> clips);

// The reference clips with their hips motion scaled by the height ratio,
// baked into the crowd set and layered with the species' motion.
std::vector<SpeciesClip> reference_crowd_clips(SpeciesLayer species, std::span<const AnimClip> clips,
                                               const Skeleton& skeleton, float height_ratio);

}  // namespace mirt::core::soorten
