// Pieces shared by the readers of the project file's sections
// (project.cpp, project_records.cpp).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "project.h"
#include "toml_reader.h"

constexpr size_t kFaceMax = 31;   // the setup's face buffers hold 31 characters

// "#RRGGBB" as 0xRRGGBB.
std::optional<uint32_t> ParseHexColor(const std::string& text);
// 0xRRGGBB in the system's order (red in the lowest byte).
uint32_t SystemOrder(uint32_t rrggbb);

// "#RRGGBB", kept as 0xRRGGBB.
uint32_t TextColor(TableReader& r, std::string_view key, uint32_t fallback);
// "#RRGGBB", "window" or "button-face", in the system's order.
uint32_t SurfaceColor(TableReader& r, std::string_view key, uint32_t fallback);
// The same, kept as 0xRRGGBB (the form of the gradient record).
uint32_t GradientColor(TableReader& r, std::string_view key);

// A font face: not empty, at most 31 characters, no comma.
std::string FontFace(TableReader& r, std::string_view key, const std::string& fallback);

// Index of a short registry root name (HKCR, HKCU, ...), ignoring case; -1
// for none.
int RootKeyByName(const std::string& name);

// Whether a shortcut lies in (or names) the program group, as the setup
// sees it: its text holds %ShortcutsGroup% in any case.
bool MentionsShortcutsGroup(const ProjectShortcut& shortcut);

// [pages] (after the sections its defaults depend on).
void ReadPages(TableReader& top, Project& project);
// [background], [[shortcuts]], [[registry]], [[ini]], [[programs]],
// [[dll_calls]], [[associations]] and [requirements].
void ReadActionSections(TableReader& top, Project& project);
