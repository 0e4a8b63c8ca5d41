#pragma once
// The shared particle looks: attack slashes and hit sparks, the graze and
// charge sparks that fly into the player, pickup and item sparkles, floating
// numbers and texts, attention flashes, and the guard-break shield. A
// particle lives only through its look and frees itself when the look is
// over; its creator fills the inputs named per look. Randomness comes only
// from the global generator.
#include <cstdint>

#include "engine/base/string_code.h"

struct Entity;
class DrawField;

inline constexpr uint64_t kLeafFamily = 0x349908a03dedea34ULL;
inline constexpr uint64_t kShieldBreakFamily = 0xf257294fba55f190ULL;
inline constexpr uint64_t kNumberFontDamage = 0x6760205a7f37aa3eULL;
inline constexpr uint64_t kNumberFontPlayer = 0x841a89e8ff0538bdULL;
inline constexpr uint64_t kNumberFontHeal = 0xc21cbee694e188f5ULL;
inline constexpr StringCode kGrazeArrivalSound = 0x896d66aa862b5ef4ULL;

// Slashes. Int 0 side (0 both ways, below 0 towards larger x, above 0
// towards smaller x); bixie: int 2 delay in frames, real 0 y offset, real 1
// extra thickness; dagger: int 2 angle in degrees.
int32_t ap_velna_attack_particle(Entity* entity, DrawField* field);
int32_t ap_bixie_attack_particle(Entity* entity, DrawField* field);
int32_t ap_dorena_attack_particle(Entity* entity, DrawField* field);
int32_t ap_dorena_dagger_particle(Entity* entity, DrawField* field);
// Hit sparks: int 0 colour (0 = white), int 2 non-zero draws nothing,
// real 0 size.
int32_t ap_velna_attack_hit_particle(Entity* entity, DrawField* field);
int32_t ap_bixie_attack_hit_particle(Entity* entity, DrawField* field);
// Sparks bursting from their cell and homing into the player.
int32_t ap_bullet_graze_particle(Entity* entity, DrawField* field);
int32_t ap_charge_particle(Entity* entity, DrawField* field);
// Leaves: real 0 speed (0 = random), int 2 colour, int 3 size step, int 4
// aimed, int 5 direction, int 6 spread, int 7 speed step.
int32_t ap_bixie_leafy_particle(Entity* entity, DrawField* field);
// Two flashes of crossed bars; int 0 colour (0 = green).
int32_t ap_itemget_particle(Entity* entity, DrawField* field);
// The sprite (kind, id) rising with five closing rings.
int32_t ap_itemuse_particle(Entity* entity, DrawField* field);
// The sprite rising and hopping twice; int 2 colour, int 3 alpha.
int32_t ap_itemready_particle(Entity* entity, DrawField* field);
// The sprite growing and fading; int 1 final scale in hundredths, int 2
// colour, int 3 alpha (0 = defaults); the fade-out also takes int 4
// duration and reals 0 and 1 as its screen position.
int32_t ap_character_attention_particle(Entity* entity, DrawField* field);
int32_t ap_free_position_fadeout_particle(Entity* entity, DrawField* field);
// A floating number: int 1 value, int 2 kind (0 dealt, 1 taken by the
// player in thousandths, 2 healing in thousandths).
int32_t ap_dmg_number_particle(Entity* entity, DrawField* field);
// The notice shown above the player when a held item plays a missed beat.
int32_t ap_move_noob_particle(Entity* entity, DrawField* field);
// A flower power-up text: int 0 kind, int 1 value, int 2 line offset.
int32_t ap_flower_powerup_describe_particle(Entity* entity, DrawField* field);

// The flash of a spent guard turn, `frame` frames into it; nothing unless a
// guard turn absorbed a hit this turn.
void drawGuardBreak(Entity* entity, DrawField* field, int x, int y, int frame);

// Sets or clears the hit-spark style flag (clear at start): set, the first
// character's hit sparks take the second character's style. The developer
// keys "debug-hitspark-style-on" and "-off" do the same while sparks show.
void setHitSparkAlternateStyle(bool on);

// The flower text for (kind, value): its system-text identifier and the
// numbers it is formatted with (none for the plain texts).
struct PowerupText {
    StringCode text;
    int argument1;
    int argument2;
    int argumentCount;
};
PowerupText flowerPowerupText(int kind, int value);
// A power-up text with one number, floating above the entity and fading as
// the flower and ice texts do (int 2 line offset, int 10 frames shown).
void drawPowerupNotice(Entity* entity, DrawField* field, StringCode text, int argument);
