#pragma once

namespace Platform {

// Large blocks (from 4 MB: the index of a library of 100,000 takes 8) are mapped from the system one
// by one instead of carved from the heap. A list that grows is then remapped in place instead of
// copied into fresh pages (adding one reference to a hundred thousand took 12 ms for that), and a
// block freed goes back to the system at once. Called first thing in main.
void mapLargeAllocations();

// Gives the pages of freed memory back to the system. A load frees as much as it keeps, much of it
// on worker threads, whose heaps return only what lies at their end on their own (about 10 MB
// stayed with a library of 100,000). Takes a few milliseconds: call it off the GUI thread.
void returnFreedMemory();

} // namespace Platform
