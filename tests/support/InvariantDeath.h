#pragma once
// Invariant checks print their condition to standard output and trap; death
// tests read standard error, so the dying child routes stdout there first.
#include <unistd.h>

#include <gtest/gtest.h>

#define EXPECT_INVARIANT_FAILURE(statement, regex) \
    EXPECT_DEATH(                                  \
        {                                          \
            dup2(2, 1);                            \
            statement;                             \
        },                                         \
        regex)
