// The physics library of the function namespace: the speed of light and the
// gravitational acceleration of the earth.
#pragma once

// Registers the group "Physics".
void AddPhysicsFunctions();
