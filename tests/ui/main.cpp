/*
 * Initialises the forms application with a made-up argument list, then runs the linked tests.
 */
#include "forms/Application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    char name[] = "korvane";
    char* args[] = {name, nullptr};
    int count = 1;
    char** vector = args;
    forms::Application->Initialize(count, vector);
    return RUN_ALL_TESTS();
}
