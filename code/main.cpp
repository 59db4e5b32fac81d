#include "App.h"
#include "Random.h"

int main()
{
    randomSeed(6); // before anything else: the level depends on the sequence
    return runGame();
}
