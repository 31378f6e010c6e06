#pragma once
// For a test whose premise is a process that no test has touched before it: what earlier tests of
// the program leave open for the rest of the process (SDL's video with its X connection, kept up
// once a test has drawn with OpenGL; the program's main window, made once a process) would change
// what it sees. Called first in the test's body: in the program run whole, it runs the test again
// in this program started for that test alone, passes on its verdict and answers true (the body
// then returns); in that process it answers false and the body runs.
//
//     TEST_P(UserFolderTable, ...) {
//         if (ranInAFreshProcess()) return;
//         ...

bool ranInAFreshProcess();
