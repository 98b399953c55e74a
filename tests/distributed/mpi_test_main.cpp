// The distributed tests run on every rank of an mpirun, each the same tests in the same order
// (the compositing ones are collective); only rank 0 reports, and the run fails when any rank's
// test does.
#include "distributed/compositing.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    MpiRun mpi(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    if (mpi.rank() != 0) {
        testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
        delete listeners.Release(listeners.default_result_printer());
    }
    int failed = RUN_ALL_TESTS() != 0;
    MPI_Allreduce(MPI_IN_PLACE, &failed, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    return failed;
}
