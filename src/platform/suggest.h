#pragma once
// "Did you mean" for a name that is not known: the known names nearest to it
// by edit distance.
#include <string>
#include <string_view>
#include <vector>

namespace taman {

// The names nearest to `word` (at most three, in the order given), when they
// are close enough to be a slip: an edit distance, ignoring case, of at most
// a third of the word's length (at least 1, at most 3).
std::vector<std::string> nearest_names(std::string_view word, const std::vector<std::string_view>& known);

// " (did you mean \"a\"?)" or " (did you mean \"a\" or \"b\"?)", or "" when
// nothing is near. The names are escaped.
std::string did_you_mean(std::string_view word, const std::vector<std::string_view>& known);

}  // namespace taman
