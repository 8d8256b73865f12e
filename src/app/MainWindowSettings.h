#pragma once
// What the main window keeps between program runs, in the user's configuration folder
// (QSettings: $XDG_CONFIG_HOME/navorel/navorel.conf, ~/.config by default): the study
// folder of the last run and the options as they were shown. Restoring sets the controls
// only, as a user would before pressing START; START takes the options shown, as always.

class QSettings;
class QWidget;

namespace navorel {

// Puts the saved options into the main window's controls (the four option groups and the
// north orientation) without running their handlers. A program started in a folder that
// holds no area configuration (as from the desktop menu) moves to the saved study folder
// when that one still holds its area configuration.
void RestoreMainWindow(QWidget &form1, QSettings &settings);

// Keeps the options shown and the current directory as the study folder.
void SaveMainWindow(const QWidget &form1, QSettings &settings);

} // namespace navorel
