#pragma once

namespace Platform {

// Sets the C library's heap up for a library of a million records. Called first thing in main.
// - Large blocks (from 4 MB: the index of a library of 100,000 takes 8) are mapped from the system
//   one by one instead of carved from the heap. A list that grows is then remapped in place instead
//   of copied into fresh pages (adding one reference to a hundred thousand took 12 ms for that), and
//   a block freed goes back to the system at once.
// - Small blocks freed are merged with their neighbours as they are freed, not kept aside in "fast
//   bins" to be merged all at once by the next larger request of their heap. The records the
//   database thread reads are freed elsewhere by the million (a reload, a closed index), and the
//   database thread's next write then spent 90 ms merging them, with the user waiting on a star.
void tuneAllocator();

// Gives the pages of freed memory back to the system. A load frees as much as it keeps, much of it
// on worker threads, whose heaps return only what lies at their end on their own (about 10 MB
// stayed with a library of 100,000). Takes a few milliseconds: call it off the GUI thread.
void returnFreedMemory();

} // namespace Platform
