# Sourced by the benchmarks that time whole processes.
# seconds COMMAND...: runs it with standard output to /dev/null, prints the seconds.
seconds() {
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo "$(((end - start) / 1000))e-6"
}
