// Only here so that the GUI tests' precompiled header has a target to be built in.
