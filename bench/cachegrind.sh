# Sourced by the bench scripts: count_instr JOB IN WORK prints the instructions that cachegrind
# counts for a job, a shell snippet run with IN (the input file), OUT (WORK/out.wav), W (the
# scratch folder WORK) and VG (the valgrind command to put before each program) set; every
# program the job runs is counted.
count_instr() {
  local total=0 n f
  IN=$2 OUT=$3/out.wav W=$3 VG="valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null --log-file=$3/vg.%p" \
    bash -c "$1" >/dev/null 2>&1
  for f in "$3"/vg.*; do
    n=$(grep -E 'I +refs' "$f" | awk '{gsub(",","",$NF); print $NF}')
    total=$((total + n))
    rm -f "$f"
  done
  echo "$total"
}
