#pragma once
// Whether a loaded demo's playback comes to its end: its records alone, without the world, as
// the command clock asks for them.

// Starts the playback of the loaded demo and calls for one command tic after another from 0:
// true when it has ended by the tic past the last that any record of a playable demo holds, so
// that a demo the game takes never plays for ever.
bool DemoPlaybackEnds();
