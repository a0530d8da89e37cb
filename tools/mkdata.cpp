// mkdata OUTDIR [DATADIR]: writes the sample data set; mkdata --list FILE: lists a data file.
#include "lib/mk_data.h"

int main(int argc, char **argv)
{
    return MkdataMain(argc, argv);
}
