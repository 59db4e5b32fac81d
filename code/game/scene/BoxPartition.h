#pragma once
// Weighted k-means partition of axis-aligned boxes, used by the BVH builder
// to split a node's boxes into clusters.  Each box pulls on its cluster's
// centre with its half surface area; the distance from a centre to a box is
// the box's signed distance.  Seeding is farthest-first, so the same input
// always gives the same partition.
//
// All scratch data comes from one caller-owned block of
// partitionWorkSize(boxCount) bytes; nothing is allocated here.
#include <cstdint>

// What the driver sees of the boxes, structure of arrays, indexed by the
// box's current position.  Corner arrays belong to the caller; the rest is
// carved from the work block and padded to paddedCount(count).
template <uint32_t Dim>
struct BoxSet {
    uint32_t count = 0;
    float* minCorner[Dim] = {};
    float* maxCorner[Dim] = {};
    float* weightedCentre[Dim] = {};
    float* weight = nullptr;
};

template <uint32_t Dim>
struct ClusterSet {
    uint32_t count = 0;
    float* centre[Dim] = {};
};

// Per box: its cluster and its best distance so far.
struct BoxAssignment {
    uint32_t* cluster = nullptr;
    float* bestDistance = nullptr;
};

// The arithmetic of the partition.  Stateless; the one instance lives for
// the whole run, so it is never deleted through this base.
template <uint32_t Dim>
class BoxPartitionDriver {
public:
    // Writes first, first + 1, ... into the first count elements.
    virtual void fillSequence(uint32_t* values, uint32_t count, uint32_t first) const = 0;
    // Weights (half surface area, at least 2^-23) and weighted centres.
    virtual void prepareBoxes(const BoxSet<Dim>& boxes) const = 0;
    // Farthest-first seeding; `candidates` is a scratch list of count entries.
    virtual void seedClusters(const BoxSet<Dim>& boxes, const ClusterSet<Dim>& clusters,
                              const BoxAssignment& assignment, uint32_t* candidates) const = 0;
    // Moves boxes to strictly closer centres; true when none moved.
    virtual bool assignBoxes(const BoxSet<Dim>& boxes, const ClusterSet<Dim>& clusters,
                             const BoxAssignment& assignment) const = 0;
    // Weighted mean centre of each cluster's contiguous range.
    virtual void updateCentres(const BoxSet<Dim>& boxes, const uint32_t* clusterEnds,
                               const ClusterSet<Dim>& clusters) const = 0;
    virtual uint32_t paddedCount(uint32_t count) const = 0;

protected:
    BoxPartitionDriver() = default;
    ~BoxPartitionDriver() = default;
};

// Four boxes per step with SSE2.  Loads from the caller's corner arrays may
// read up to three floats past the last box; those lanes never reach a result.
class BoxPartitionDriver_SSE2 final : public BoxPartitionDriver<3> {
public:
    void fillSequence(uint32_t* values, uint32_t count, uint32_t first) const override;
    void prepareBoxes(const BoxSet<3>& boxes) const override;
    void seedClusters(const BoxSet<3>& boxes, const ClusterSet<3>& clusters,
                      const BoxAssignment& assignment, uint32_t* candidates) const override;
    bool assignBoxes(const BoxSet<3>& boxes, const ClusterSet<3>& clusters,
                     const BoxAssignment& assignment) const override;
    void updateCentres(const BoxSet<3>& boxes, const uint32_t* clusterEnds,
                       const ClusterSet<3>& clusters) const override;
    uint32_t paddedCount(uint32_t count) const override;
};

// The driver the partition uses, created on first use.
const BoxPartitionDriver<3>& boxPartitionDriver();

// Bytes of work memory partitionBoxes needs for boxCount boxes.
uint32_t partitionWorkSize(uint32_t boxCount);

// Splits boxCount boxes into k clusters.  The corner arrays are reordered in
// place so that clusters are contiguous; permute[i] is the old position of
// the box now at i; cluster c ends at clusterEnds[c] (the last end is
// boxCount; a cluster may be empty).  Returns true if it converged within 64
// rounds.
bool partitionBoxes(uint32_t k, float* const minCorner[3], float* const maxCorner[3], uint32_t boxCount,
                    uint32_t* permute, uint32_t* clusterEnds, void* workMem);

// Reorders the boxes and their per-box arrays so clusters are contiguous, in
// cluster order; `positions` is scratch of boxCount entries.
void groupByCluster(const BoxSet<3>& boxes, uint32_t clusterCount, const BoxAssignment& assignment,
                    uint32_t* permute, uint32_t* clusterEnds, uint32_t* positions);

// Gathers values in place: new values[i] = old values[permute[i]].  permute
// is marked while the cycles are walked and restored afterwards.
void applyPermutation(uint32_t* values, uint32_t* permute, uint32_t count);
void applyPermutation(float* values, uint32_t* permute, uint32_t count);
