// Dialog 104, "Config dialog", as data: the one description both dialogs are
// built from (the FLTK window on Linux; vitrelle.rc on Windows is checked
// against it). Coordinates and sizes are in dialog units; the ids are the
// ones the dialog procedure uses (shell/config_dialog.h).
#pragma once

#include "shell/config_dialog.h"
#include "vitrelle_version.h"

namespace vitrelle::resources {

enum class ControlKind { DefPushButton, PushButton, StaticText, AutoCheckBox, GroupBox };

struct DialogControl {
    int id;  // -1: none
    ControlKind kind;
    const char* text;
    int x, y, width, height;
    bool tabStop;
    bool group;
};

struct DialogTemplate {
    int id;
    const char* caption;
    const char* fontName;
    int fontPoints;
    int x, y, width, height;
    const DialogControl* controls;
    int controlCount;
};

// In template order, which is also the tab order.
inline constexpr DialogControl kConfigDialogControls[] = {
    {shell::kIdOk, ControlKind::DefPushButton, "OK", 172, 4, 50, 14, true, false},
    {shell::kIdCancel, ControlKind::PushButton, "Cancel", 172, 23, 50, 14, true, false},
    {-1, ControlKind::StaticText, "Vitrelle kaleidoscope", 8, 113, 100, 8, false, true},
    {-1, ControlKind::StaticText, "OpenGL art", 8, 121, 53, 8, false, true},
    {-1, ControlKind::StaticText, "by Vitrelle", 8, 129, 49, 8, false, true},
    {shell::kIdUseMirrors, ControlKind::AutoCheckBox, "Use Mirrors", 10, 80, 52, 10, true, false},
    {-1, ControlKind::GroupBox, "Scope Types", 7, 7, 137, 63, false, false},
    {shell::kIdPlatonic, ControlKind::AutoCheckBox, "Platonic Solids", 15, 20, 62, 10, true, false},
    {shell::kIdParlor, ControlKind::AutoCheckBox, "Classic Parlor Scope (coming soon)", 15, 35, 125, 10, true, false},
    {shell::kIdPhotos, ControlKind::AutoCheckBox, "Photos (coming soon)", 15, 50, 81, 10, true, false},
    {-1, ControlKind::StaticText, VITRELLE_VERSION_TEXT, 8, 100, 42, 8, false, true},
};

inline constexpr DialogTemplate kConfigDialog = {
    shell::kDialogId, "Config dialog", "MS Sans Serif", 8, 0, 0, 228, 142,
    kConfigDialogControls, int(sizeof(kConfigDialogControls) / sizeof(kConfigDialogControls[0])),
};

// String table entry 1: the saver's display name.
inline constexpr const char* kDisplayName = "Vitrelle screen saver";

}  // namespace vitrelle::resources
