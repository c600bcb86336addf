// A faster dictionary for the encoder that finds the same matches as the chain dictionary:
// per bucket, a binary search tree of the window's strings (compared over at most L bytes,
// a string that ends sorting first) in which every node is more recent than the nodes
// below it. The walk that inserts a position visits, from the root down, the most recent
// position of every range of strings sharing a prefix with it, so the first node that
// reaches the longest common prefix is the most recent position with that prefix: the
// same (longest, most recent) choice as the chain walk with its refinement.
//
// It uses the same memory as the chain dictionary (bucket table and two link arrays). No
// removal walk is needed: a link whose target node has been reused by a newer position
// breaks the "older below" order and is read as empty.
//
// With room for the short match tables, the buckets hash four bytes instead of two: the
// trees are smaller, so a walk visits fewer nodes, and the tables give the matches of two
// and three bytes that now lie in other trees.
#ifndef CODEC_MATCH_TREE_H
#define CODEC_MATCH_TREE_H

#include "codec/dictionary.h"
#include "codec/short_matches.h"

// Forgets the oldest position w before the position after it in the window's ring takes
// over its node (the newest position's node, or the next one's for the second of two
// insertions side by side).
inline void tree_evict(dictionary* d, uint32_t w, uint32_t node) {
    uint16_t* root = &d->buckets[tree_bucket(d, bytes_at(d, w))];
    if (*root == node) *root = DICT_EMPTY;
    if (d->pair_last != nullptr) short_evict(d, w, node);
}

// Inserts the newest position, comparing at most limit bytes (its bytes buffered, at most
// L), and returns the most recent position with the longest common prefix, capped at cap.
dict_match tree_insert(dictionary* d, uint32_t limit, uint32_t cap);

// Inserts the newest position without looking for a match.
void tree_add(dictionary* d, uint32_t limit);

enum : uint32_t { NO_POSITION = 0xFFFFFFFF };

// Inserts the newest position and the one after it, neither looking for a match, side by
// side; the second's oldest position evict (NO_POSITION: none) leaves in between. False,
// with nothing done, when the two walks could meet: the same bucket, or a node that the
// second takes over may lie in the first one's tree.
bool tree_add_two(dictionary* d, uint32_t limit, uint32_t evict);

#endif
