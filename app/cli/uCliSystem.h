// torvane-cli --system: what the program knows of this machine, as aligned
// "Label: value" lines or as one JSON object.
#pragma once

// Prints the facts (with Json as one object); the exit status.
int PrintSystem(bool Json);
