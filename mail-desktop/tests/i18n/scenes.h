// The places of the program a sweep goes through: every demo view with its
// menus, then the sheets, confirmations, empty states, toasts, the local
// model's errors and the composer's own places.
#pragma once

#include "sweep.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quillery::testing {

// One place of the program: the demo view it opens on, and what it does there.
struct Scene {
    std::string name;
    std::string view;
    std::function<void(Sweep&)> visit;
};

void PrintTo(const Scene& scene, std::ostream* out);
// The scene's name as a test name: letters and digits, the rest "_".
std::string scene_test_name(const ::testing::TestParamInfo<Scene>& info);

std::vector<Scene> sweep_scenes();

}  // namespace quillery::testing
