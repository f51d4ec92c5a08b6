// A module without entry of its own, linked to one that has an entry.
extern "C" int TestModuleAnswer();

extern "C" int DependentAnswer() { return TestModuleAnswer() + 1; }
