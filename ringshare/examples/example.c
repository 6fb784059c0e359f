// SPDX-License-Identifier: GPL-3.0-or-later
/* A small C client of libringshare: records a call, reads the queue and shows the box state.
 *
 *   ringshare_example [number]
 *
 * Prints one line per queued call: "<index> <number> <yyyy-mm-dd hh:nn:ss>". */
#include "ringshare.h"

#include <math.h>
#include <stdio.h>

/* OLE automation date (days since 1899-12-30) to a civil date and time of day. */
static void show_time(double when, char* out, size_t size)
{
    long days = (long)floor(when);
    long seconds = lround((when - (double)days) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        ++days;
    }
    /* days since 1970-01-01, then the civil-from-days algorithm */
    long z = days - 25569 + 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    long d = doy - (153 * mp + 2) / 5 + 1;
    long m = mp < 10 ? mp + 3 : mp - 9;
    long y = yoe + era * 400 + (m <= 2);
    snprintf(out, size, "%04d-%02d-%02d %02d:%02d:%02d", (int)y, (int)m, (int)d, (int)(seconds / 3600),
             (int)(seconds / 60 % 60), (int)(seconds % 60));
}

int main(int argc, char** argv)
{
    char number[RINGSHARE_TEXT_MAX + 1];
    char* buffer = number;
    char when[64];
    double time = 0;
    int32_t i;

    if (!OpenMapFile()) {
        fprintf(stderr, "cannot open the shared call area: %s\n", GetShareLastError());
        return 1;
    }
    if (argc > 1)
        printf("added, %d queued\n", (int)AddShareNo(argv[1]));

    for (i = 0; i < CountShareData(); ++i) {
        if (ReadShareData(i, &buffer, &time)) {
            show_time(time, when, sizeof when);
            printf("%d %s %s\n", (int)i, number, when);
        }
    }
    printf("newest: %s\n", ReadLastNo());
    printf("box port COM%d is %s\n", (int)ReadComPort(), GetComportState() ? "open" : "closed");
    CloseMapFile();
    return 0;
}
