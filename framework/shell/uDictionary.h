// Translation of user-interface texts. Without a loaded dictionary every
// text is returned unchanged.
#pragma once

#include <string>

std::string Translate(const std::string& Text);
