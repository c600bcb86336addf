// Readable, stable names for the cases of parameterised tests, so that each case is listed
// by ctest under its own name and can be run alone.
#pragma once

#include <string>
#include <string_view>

// The description with every run of characters other than letters and digits made one
// underscore, apostrophes dropped: "arc from 0 to 90" -> "arc_from_0_to_90".
std::string CaseName(std::string_view description);

// The name generator for INSTANTIATE_TEST_SUITE_P when each case has a `name` field.
struct NameOfCase {
    template <class Info> std::string operator()(const Info& info) const {
        return CaseName(info.param.name);
    }
};
