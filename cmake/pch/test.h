// Precompiled for the test programs.
#include "widgets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
