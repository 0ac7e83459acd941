# How many compilers and tests the scripts run at once, in one place: JOBS
# when it is set, else the machine's cores, at most 8 (more only contend for
# memory and the disk).  Sourced; sets jobs.
if [ -n "${JOBS:-}" ]; then
    jobs="$JOBS"
else
    jobs="$(nproc)"
    if [ "$jobs" -gt 8 ]; then jobs=8; fi
fi
