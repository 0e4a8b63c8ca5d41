// The carrier of a layer's precompiled test headers (tests/CMakeLists.txt,
// CM_PRECOMPILED_HEADERS): the build compiles the headers for this file and
// every test binary of the layer reuses them.
