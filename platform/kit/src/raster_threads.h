#pragma once
// Internal to the kit: the software rasteriser's threads kept apart.
//
// A software GL driver rasterises on threads of its own, woken together
// when a scene is ready. Woken by the drawing thread, two of them may be
// queued on one core while another core the process may use stays idle,
// for the whole of a frame's largest scene, which then takes about twice
// as long (seen on two cores). Each of the driver's threads is given a share of
// the process's cores no other of them has, so no two of them ever wait for
// the same core; the drawing thread keeps all of them.
#include <vector>

namespace kit::detail {

// The cores each of `threads` threads keeps: the process's `cores` dealt
// round, one at a time, in order. Empty when there are fewer cores than
// threads or fewer than two threads (then nothing is to be kept apart).
std::vector<std::vector<int>> SharesOfCores(const std::vector<int>& cores, int threads);

// Finds the driver's rasteriser threads of this process ("llvmpipe-0",
// "llvmpipe-1", ...), started with the GL context, and gives each its share
// of the cores the calling thread may run on; the number of threads kept
// apart (0 where there was nothing to do or the system refused).
int KeepRasterThreadsApart();

// The threads name themselves once they run, some time after the context
// that starts them: a new context looks for them again at its first flips
// (StartLookingForRasterThreads), until they are found or enough flips went
// by without (LookForRasterThreads, at every flip).
void StartLookingForRasterThreads();
void LookForRasterThreads();

}  // namespace kit::detail
