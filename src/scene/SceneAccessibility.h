#pragma once

#include <QAccessible>

namespace tessivar {

class TvxControl;

// Makes the scene readable by assistive technologies (screen readers):
// installs, once per process, the accessible interfaces that give a TdxScene
// its controls as accessible children, with their roles, names, states and
// actions. Safe to call more than once; call it before the first window shows.
void InstallSceneAccessibility();

// The role `control` is read as where its class does not say it (a text that
// is the window's status bar).
void SetAccessibleRole(TvxControl* control, QAccessible::Role role);

// The name `control` is read by in place of the one it has of its own (the
// viewer's: its picture's caption); an empty name gives the own one back.
void SetAccessibleName(TvxControl* control, const QString& name);

// Tells assistive technologies that the name of `control` (its text) has
// changed; the status bar's turns are read out this way.
void AnnounceNameChanged(TvxControl* control);

}  // namespace tessivar
