#pragma once
// Every lump of the sample data a test draws is held to the game's table of drawn lumps, with
// the kind it is drawn as: a drawing call of a name the table leaves out, or of another kind,
// fails the test that made it.
void HoldDrawsToTheTable();
