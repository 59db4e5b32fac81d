/*
 * Splits 3D boxes into k clusters by rounds in the manner of k-means, with box areas as weights
 * and distances measured from a cluster's centre to the box. partitionBoxes() carves its arrays
 * from the caller's block, weighs the boxes and seeds the clusters, then repeats three steps:
 * group the boxes by cluster, recompute the centres, and reassign the boxes. Grouping physically
 * reorders every per-box array, so that each cluster is one contiguous range ending at its
 * clusterEnds entry. The SSE2 steps work on four boxes at a time and store whole groups, so the
 * arrays they write must be 16-byte aligned and padded to a multiple of four.
 */
#include "BoxPartition.h"

#include <emmintrin.h>

#include <tuple>

#include "InvariantCheck.h"

namespace {

constexpr uint32_t MAX_ROUNDS = 64;
constexpr float MIN_WEIGHT = 1.1920929e-07f; // 2^-23: flat boxes still pull a little

// Rounds up to a multiple of 64: 100 becomes 128, and 128 stays.
uintptr_t align64(uintptr_t x) { return (x + 63) & ~uintptr_t(63); }

// Four floats from p; past the last valid element the lanes are zero, so a
// partial group never reads beyond the caller's arrays.
inline __attribute__((always_inline)) __m128 load4(const float* p, uint32_t remaining)
{
    if (__builtin_expect(remaining >= 4, 1))
        return _mm_loadu_ps(p);
    // `default` serves a remainder of 1. A remainder of 0 would still read p[0], so callers must
    // stay below their count.
    switch (remaining) {
    case 3:
        return _mm_setr_ps(p[0], p[1], p[2], 0.0f);
    case 2:
        return _mm_setr_ps(p[0], p[1], 0.0f, 0.0f);
    default:
        return _mm_set_ss(p[0]);
    }
}

// All-ones in the lanes that hold a real box.
__m128 laneMask(uint32_t remaining)
{
    const __m128i lane = _mm_set_epi32(3, 2, 1, 0);
    // With 6 boxes, the group at 4 has 2 remaining, so lanes 0 and 1 are set. The cap also keeps a
    // large unsigned count from turning negative in the signed comparison.
    const __m128i limit = _mm_set1_epi32(static_cast<int>(remaining < 4 ? remaining : 4));
    return _mm_castsi128_ps(_mm_cmplt_epi32(lane, limit));
}

// Picks bit by bit, so each mask lane must be all ones or all zeros, as the SSE comparisons give.
__m128 select(__m128 mask, __m128 ifSet, __m128 ifClear)
{
    return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, ifClear));
}

__m128i selectInt(__m128 mask, __m128i ifSet, __m128i ifClear)
{
    const __m128i m = _mm_castps_si128(mask);
    return _mm_or_si128(_mm_and_si128(m, ifSet), _mm_andnot_si128(m, ifClear));
}

struct Centre {
    __m128 axis[3];
};

Centre broadcastCentre(float x, float y, float z)
{
    return Centre{{_mm_set1_ps(x), _mm_set1_ps(y), _mm_set1_ps(z)}};
}

// The corners of four boxes starting at position i.
struct BoxGroup {
    __m128 loX, loY, loZ, hiX, hiY, hiZ;

    inline __attribute__((always_inline)) BoxGroup(const BoxSet<3>& boxes, uint32_t i)
    {
        // Requires i < count, or the subtraction wraps. Lanes past the end become boxes of zero
        // size at the origin, whose distances are ordinary numbers; callers that compare them need
        // laneMask().
        const uint32_t remaining = boxes.count - i;
        loX = load4(boxes.minCorner[0] + i, remaining);
        loY = load4(boxes.minCorner[1] + i, remaining);
        loZ = load4(boxes.minCorner[2] + i, remaining);
        hiX = load4(boxes.maxCorner[0] + i, remaining);
        hiY = load4(boxes.maxCorner[1] + i, remaining);
        hiZ = load4(boxes.maxCorner[2] + i, remaining);
    }
};

// Signed distance from a point to four boxes.  A NaN centre (empty
// cluster) gives NaN, which never compares smaller.
inline __attribute__((always_inline)) __m128 boxDistance4(const BoxGroup& group, const Centre& c)
{
    const __m128 zero = _mm_setzero_ps();
    // Per axis, negative between the two faces and positive outside. For a box from (0, 0, 0) to
    // (4, 4, 2), the point (1, 2, 1) gives -1, -2, -1, so the distance is -1, to the nearest face;
    // the point (7, 8, 1) gives 3, 4, -1, so it is sqrt(9 + 16) = 5.
    const __m128 ex = _mm_max_ps(_mm_sub_ps(group.loX, c.axis[0]), _mm_sub_ps(c.axis[0], group.hiX));
    const __m128 ey = _mm_max_ps(_mm_sub_ps(group.loY, c.axis[1]), _mm_sub_ps(c.axis[1], group.hiY));
    const __m128 ez = _mm_max_ps(_mm_sub_ps(group.loZ, c.axis[2]), _mm_sub_ps(c.axis[2], group.hiZ));
    // A NaN fails these comparisons, so its lane takes the square root below, which is NaN as
    // well.
    const __m128 inside =
        _mm_and_ps(_mm_and_ps(_mm_cmple_ps(ex, zero), _mm_cmple_ps(ey, zero)), _mm_cmple_ps(ez, zero));
    const __m128 insideDistance = _mm_max_ps(ex, _mm_max_ps(ey, ez));
    // max(0, e) keeps a NaN (SSE max returns its second operand then).
    const __m128 ox = _mm_max_ps(zero, ex);
    const __m128 oy = _mm_max_ps(zero, ey);
    const __m128 oz = _mm_max_ps(zero, ez);
    const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ox, ox), _mm_mul_ps(oy, oy)), _mm_mul_ps(oz, oz));
    return select(inside, insideDistance, _mm_sqrt_ps(sum));
}

Centre boxCentre(const BoxSet<3>& boxes, uint32_t position)
{
    // The stored centre is multiplied by the weight, so dividing gives it back; prepareBoxes()
    // keeps the weight above zero.
    const float w = boxes.weight[position];
    return broadcastCentre(boxes.weightedCentre[0][position] / w, boxes.weightedCentre[1][position] / w,
                           boxes.weightedCentre[2][position] / w);
}

void storeCentre(const ClusterSet<3>& clusters, uint32_t c, const BoxSet<3>& boxes, uint32_t position)
{
    const float w = boxes.weight[position];
    for (uint32_t a = 0; a < 3; ++a)
        clusters.centre[a][c] = boxes.weightedCentre[a][position] / w;
}

// Sums over [start, end) of the weights (sums[0]) and the weighted centres
// (sums[1 + axis]), each array on its own: four interleaved partial sums for
// longer ranges, a plain running sum for short ones.
void rangeSums(const BoxSet<3>& boxes, uint32_t start, uint32_t end, float sums[4])
{
    const float* const arrays[4] = {boxes.weight, boxes.weightedCentre[0], boxes.weightedCentre[1],
                                    boxes.weightedCentre[2]};
    // An empty range also ends here, with four zero sums.
    if (end - start <= 3) {
        for (uint32_t a = 0; a < 4; ++a) {
            float sum = 0.0f;
            for (uint32_t i = start; i < end; ++i)
                sum += arrays[a][i];
            sums[a] = sum;
        }
        return;
    }
    __m128 w = _mm_setzero_ps(), x = _mm_setzero_ps(), y = _mm_setzero_ps(), z = _mm_setzero_ps();
    uint32_t i = start;
    for (; i + 4 <= end; i += 4) {
        w = _mm_add_ps(w, _mm_loadu_ps(arrays[0] + i));
        x = _mm_add_ps(x, _mm_loadu_ps(arrays[1] + i));
        y = _mm_add_ps(y, _mm_loadu_ps(arrays[2] + i));
        z = _mm_add_ps(z, _mm_loadu_ps(arrays[3] + i));
    }
    // The tail is bounded by `end`, not by the box count, so the next cluster's boxes stay out:
    // the range [2, 9) adds 2 to 5 as a group, then 6 to 8 and a zero.
    if (i < end) {
        w = _mm_add_ps(w, load4(arrays[0] + i, end - i));
        x = _mm_add_ps(x, load4(arrays[1] + i, end - i));
        y = _mm_add_ps(y, load4(arrays[2] + i, end - i));
        z = _mm_add_ps(z, load4(arrays[3] + i, end - i));
    }
    const __m128 acc[4] = {w, x, y, z};
    for (uint32_t a = 0; a < 4; ++a) {
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, acc[a]);
        sums[a] = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    }
}

// The in-place gather, new[i] = old[permute[i]], applied to every given
// array in one walk of the cycles.  Visited list elements are marked by
// their complement and restored afterwards.
template <typename... T>
void gatherInPlace(uint32_t* permute, uint32_t count, T*... arrays)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (permute[i] >= count)
            continue; // already visited
        if (permute[i] == i) {
            permute[i] = ~i; // stays in place: nothing to move
            continue;
        }
        // Saved first because the walk overwrites element i at once, and its old value is needed
        // last, where the cycle closes.
        const std::tuple<T...> first(arrays[i]...);
        uint32_t j = i;
        for (;;) {
            const uint32_t source = permute[j];
            permute[j] = ~source;
            if (source == i)
                break;
            ((arrays[j] = arrays[source]), ...);
            j = source;
        }
        std::apply([&](const T&... values) { ((arrays[j] = values), ...); }, first);
    }
    // Each entry was complemented exactly once above, so a second complement gives the list back
    // unchanged.
    for (uint32_t index = 0; index < count; ++index) {
        permute[index] = ~permute[index];
        INVARIANT_CHECK(permute[index] < count);
    }
}

} // namespace

void BoxPartitionDriver_SSE2::fillSequence(uint32_t* values, uint32_t count, uint32_t first) const
{
    for (uint32_t i = 0; i < count; ++i)
        values[i] = first + i;
}

void BoxPartitionDriver_SSE2::prepareBoxes(const BoxSet<3>& boxes) const
{
    const __m128 minWeight = _mm_set1_ps(MIN_WEIGHT);
    const __m128 half = _mm_set1_ps(0.5f);
    for (uint32_t i = 0; i < boxes.count; i += 4) {
        const uint32_t remaining = boxes.count - i;
        __m128 lo[3], hi[3], d[3];
        for (uint32_t a = 0; a < 3; ++a) {
            lo[a] = load4(boxes.minCorner[a] + i, remaining);
            hi[a] = load4(boxes.maxCorner[a] + i, remaining);
            d[a] = _mm_sub_ps(hi[a], lo[a]);
        }
        // Half the surface area: sides 2, 3 and 4 give 6 + 8 + 12 = 26. If x runs from 0 to 2, the
        // weighted centre is (0 + 2) * 13 = 26, the centre 1 times the weight.
        const __m128 area = _mm_add_ps(_mm_add_ps(_mm_mul_ps(d[0], d[1]), _mm_mul_ps(d[0], d[2])),
                                       _mm_mul_ps(d[1], d[2]));
        const __m128 weight = _mm_max_ps(area, minWeight);
        const __m128 halfWeight = _mm_mul_ps(weight, half);
        _mm_store_ps(boxes.weight + i, weight);
        for (uint32_t a = 0; a < 3; ++a)
            _mm_store_ps(boxes.weightedCentre[a] + i, _mm_mul_ps(_mm_add_ps(lo[a], hi[a]), halfWeight));
    }
}

// Farthest-first seeding: box 0 starts cluster 0, and each further cluster starts at the box
// farthest from all seeds so far, which bestDistance holds. Needs at least one box and no more
// clusters than boxes, because each seed uses up a candidate. `candidates` is scratch space of
// count - 1 entries.
void BoxPartitionDriver_SSE2::seedClusters(const BoxSet<3>& boxes, const ClusterSet<3>& clusters,
                                           const BoxAssignment& assignment, uint32_t* candidates) const
{
    storeCentre(clusters, 0, boxes, 0);
    uint32_t candidateCount = boxes.count - 1;
    fillSequence(candidates, candidateCount, 1);

    const Centre first = boxCentre(boxes, 0);
    for (uint32_t i = 0; i < boxes.count; i += 4) {
        // Whole groups are written here, padding included; the padded lanes are never read as
        // boxes.
        _mm_store_si128(reinterpret_cast<__m128i*>(assignment.cluster + i), _mm_setzero_si128());
        _mm_store_ps(assignment.bestDistance + i, boxDistance4(BoxGroup(boxes, i), first));
    }

    for (uint32_t c = 1; c < clusters.count; ++c) {
        // The farthest candidate; the first one met wins a tie.
        uint32_t taken = 0;
        for (uint32_t j = 1; j < candidateCount; ++j) {
            if (assignment.bestDistance[candidates[j]] > assignment.bestDistance[candidates[taken]])
                taken = j;
        }
        const uint32_t position = candidates[taken];
        // The last candidate fills the gap, so the list does not stay in box order, and later ties
        // follow the list's order.
        candidates[taken] = candidates[candidateCount - 1];
        --candidateCount;

        storeCentre(clusters, c, boxes, position);
        const Centre centre = boxCentre(boxes, position);
        const __m128i clusterIndex = _mm_set1_epi32(static_cast<int>(c));
        for (uint32_t i = 0; i < boxes.count; i += 4) {
            __m128i* clusterLanes = reinterpret_cast<__m128i*>(assignment.cluster + i);
            const __m128 best = _mm_load_ps(assignment.bestDistance + i);
            const __m128 d = boxDistance4(BoxGroup(boxes, i), centre);
            // A tie goes to the newer centre.
            const __m128 closer = _mm_and_ps(_mm_cmple_ps(d, best), laneMask(boxes.count - i));
            _mm_store_si128(clusterLanes, selectInt(closer, clusterIndex, _mm_load_si128(clusterLanes)));
            _mm_store_ps(assignment.bestDistance + i, select(closer, d, best));
        }
    }
}

// bestDistance carries over from earlier rounds and is not measured anew, so it only ever falls. A
// box recorded at 2 stays in its cluster even if that centre has since moved to 3 and another lies
// at 2.5. Returns true when no box came closer to any centre.
bool BoxPartitionDriver_SSE2::assignBoxes(const BoxSet<3>& boxes, const ClusterSet<3>& clusters,
                                          const BoxAssignment& assignment) const
{
    __m128 moved = _mm_setzero_ps();
    for (uint32_t i = 0; i < boxes.count; i += 4) {
        __m128i* clusterLanes = reinterpret_cast<__m128i*>(assignment.cluster + i);
        const __m128 lanes = laneMask(boxes.count - i);
        __m128 best = _mm_load_ps(assignment.bestDistance + i);
        __m128i cluster = _mm_load_si128(clusterLanes);
        const BoxGroup group(boxes, i);
        for (uint32_t c = 0; c < clusters.count; ++c) {
            const Centre centre = broadcastCentre(clusters.centre[0][c], clusters.centre[1][c], clusters.centre[2][c]);
            const __m128 d = boxDistance4(group, centre);
            // Strictly closer, so a tie changes nothing. Without the lane mask, the zero boxes of
            // the padding could count as moved and keep the rounds going.
            const __m128 closer = _mm_and_ps(_mm_cmplt_ps(d, best), lanes);
            best = select(closer, d, best);
            cluster = selectInt(closer, _mm_set1_epi32(static_cast<int>(c)), cluster);
            // Also set when a box only gets closer to the cluster it is already in, so a round
            // without any change of cluster can still ask for another.
            moved = _mm_or_ps(moved, closer);
        }
        _mm_store_ps(assignment.bestDistance + i, best);
        _mm_store_si128(clusterLanes, cluster);
    }
    return _mm_movemask_ps(moved) == 0;
}

// Relies on groupByCluster() having made each cluster contiguous: cluster c covers the positions
// from the previous end up to clusterEnds[c]. Weights 1 and 3 at x = 0 and 4 sum to 4 and 12,
// giving the centre 3.
void BoxPartitionDriver_SSE2::updateCentres(const BoxSet<3>& boxes, const uint32_t* clusterEnds,
                                            const ClusterSet<3>& clusters) const
{
    uint32_t start = 0;
    for (uint32_t c = 0; c < clusters.count; ++c) {
        const uint32_t end = clusterEnds[c];
        float sums[4];
        rangeSums(boxes, start, end, sums);
        // An empty range gives 0 * (1 / 0), a NaN centre that takes no boxes.
        const float inverseWeight = 1.0f / sums[0];
        for (uint32_t a = 0; a < 3; ++a)
            clusters.centre[a][c] = sums[1 + a] * inverseWeight;
        start = end;
    }
}

// 5 becomes 8, and 8 stays 8.
uint32_t BoxPartitionDriver_SSE2::paddedCount(uint32_t count) const { return (count + 3) & ~3u; }

const BoxPartitionDriver<3>& boxPartitionDriver()
{
    static const BoxPartitionDriver_SSE2 driver;
    return driver;
}

uint32_t partitionWorkSize(uint32_t boxCount)
{
    const uint32_t p = boxPartitionDriver().paddedCount(boxCount);
    // Seven arrays are sized by the boxes; the 12 * p covers the three centre arrays, as k is at
    // most the box count. The 256 bytes absorb aligning the block's start (up to 63) and aligning
    // the centre arrays one by one (up to 128). For 5 boxes: p = 8, so 128 + 7 * 64 + 256 = 832.
    return static_cast<uint32_t>(align64(12 * p) + 7 * align64(4 * p) + 256);
}

// Brings a further per-box array into the order partitionBoxes() left, new[i] = old[permute[i]].
// The corner arrays given to partitionBoxes() are already in that order. `permute` is written
// during the call and restored, so two threads must not share it.
void applyPermutation(uint32_t* values, uint32_t* permute, uint32_t count)
{
    gatherInPlace(permute, count, values);
}

void applyPermutation(float* values, uint32_t* permute, uint32_t count)
{
    gatherInPlace(permute, count, values);
}

// Sorts only the list of positions, cluster by cluster, and then moves all the box data in a
// single gather. Clusters {1, 0, 1, 0} turn positions {0, 1, 2, 3} into {3, 1, 2, 0}, with ends 2
// and 4; order within a cluster is not kept. A cluster without boxes gets the same end as the one
// before it.
void groupByCluster(const BoxSet<3>& boxes, uint32_t clusterCount, const BoxAssignment& assignment,
                    uint32_t* permute, uint32_t* clusterEnds, uint32_t* positions)
{
    const uint32_t count = boxes.count;
    const uint32_t* cluster = assignment.cluster;
    for (uint32_t i = 0; i < count; ++i)
        positions[i] = i;

    uint32_t front = 0;
    bool reordered = false;
    // The last cluster needs no scan: whatever is left after the others belongs to it.
    for (uint32_t c = 0; c + 1 < clusterCount; ++c) {
        uint32_t back = count;
        for (;;) {
            while (front < back && cluster[positions[front]] == c)
                ++front;
            if (front == back)
                break;
            // Everything from `back` on is known not to belong to c, so step down before looking.
            // Meeting `front` ends the cluster, since that element has already failed the test.
            do
                --back;
            while (back > front && cluster[positions[back]] != c);
            if (back == front)
                break;
            const uint32_t swapped = positions[front];
            positions[front] = positions[back];
            positions[back] = swapped;
            reordered = true;
            ++front;
        }
        clusterEnds[c] = front;
    }
    clusterEnds[clusterCount - 1] = count;

    // Already grouped: the gather would change nothing.
    if (!reordered)
        return;
    // The distances must travel with their boxes, as assignBoxes() compares against them in the
    // next round; `permute` travels too and so keeps each box's original index.
    gatherInPlace(positions, count, assignment.cluster, assignment.bestDistance, permute, boxes.weight,
                  boxes.minCorner[0], boxes.maxCorner[0], boxes.weightedCentre[0], boxes.minCorner[1],
                  boxes.maxCorner[1], boxes.weightedCentre[1], boxes.minCorner[2], boxes.maxCorner[2],
                  boxes.weightedCentre[2]);
}

// Reorders the caller's corner arrays in place; permute[i] tells which original box now stands at
// i. `workMem` needs partitionWorkSize(boxCount) bytes, and k must be at least 1.
bool partitionBoxes(uint32_t k, float* const minCorner[3], float* const maxCorner[3], uint32_t boxCount,
                    uint32_t* permute, uint32_t* clusterEnds, void* workMem)
{
    INVARIANT_CHECK(boxCount >= k);
    const BoxPartitionDriver<3>& driver = boxPartitionDriver();
    const uint32_t p = driver.paddedCount(boxCount);
    const uint32_t pk = driver.paddedCount(k);

    // Carve the block: every array starts on a 64-byte boundary.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(workMem);
    auto carve = [&cursor](uint32_t elements) {
        cursor = align64(cursor);
        void* array = reinterpret_cast<void*>(cursor);
        cursor += uintptr_t(elements) * 4;
        return array;
    };
    BoxAssignment assignment;
    BoxSet<3> boxes;
    ClusterSet<3> clusters;
    boxes.count = boxCount;
    clusters.count = k;
    assignment.cluster = static_cast<uint32_t*>(carve(p));
    assignment.bestDistance = static_cast<float*>(carve(p));
    boxes.weight = static_cast<float*>(carve(p));
    for (uint32_t a = 0; a < 3; ++a) {
        clusters.centre[a] = static_cast<float*>(carve(pk));
        boxes.weightedCentre[a] = static_cast<float*>(carve(p));
        boxes.minCorner[a] = minCorner[a];
        boxes.maxCorner[a] = maxCorner[a];
    }
    // No padding needed: this array is only read and written one element at a time.
    uint32_t* positions = static_cast<uint32_t*>(carve(boxCount));

    driver.prepareBoxes(boxes);
    // The weights must be ready before seeding. Seeding uses `permute` as its candidate list, so
    // the identity order can only be written after it.
    driver.seedClusters(boxes, clusters, assignment, permute);
    driver.fillSequence(permute, boxCount, 0);
    for (uint32_t round = 0; round < MAX_ROUNDS; ++round) {
        groupByCluster(boxes, k, assignment, permute, clusterEnds, positions);
        driver.updateCentres(boxes, clusterEnds, clusters);
        // True means the assignment has not changed since the grouping above, so the order and
        // clusterEnds match it.
        if (driver.assignBoxes(boxes, clusters, assignment))
            return true;
    }
    // After the last round the boxes may have been reassigned without being regrouped; `permute`
    // and clusterEnds still describe that round's complete grouping.
    return false;
}
