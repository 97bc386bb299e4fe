#include <gtest/gtest.h>
TEST(ProjectenScherm, Leeg) {}
