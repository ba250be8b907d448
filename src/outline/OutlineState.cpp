/*
 * Hands out one OutlineState per process, created on first call and shared afterwards.
 */
#include "outline/OutlineState.h"

OutlineState& ProcessOutlineState() {
    static OutlineState state;
    return state;
}
