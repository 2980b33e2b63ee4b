// The object that GoogleTest's and gmock's precompiled headers are made
// with, for the test programs to reuse.
