// Where the framework's sounds go in the desktop program: its own samples to
// the default audio device through Qt Multimedia, the desktop's event sounds
// to the sound theme. Without a sound device nothing plays and the log says so
// once, at debug level.
#pragma once

// Installs the output of uWave; later calls do nothing. Needs the Qt application.
void InstallSoundOutput();
// Stops and releases the audio device; the output stays installed.
void FreeSoundOutput();
