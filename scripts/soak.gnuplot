# Frame time and memory of the soak over simulated time.
# gnuplot -e "data='soak.csv'; out='soak.png'" scripts/soak.gnuplot
set datafile separator ","
set terminal pngcairo size 1000,560 noenhanced font "sans,11"
set output out
set multiplot layout 2,1 title "Soak: one simulated hour of patrol, doors and a moving player"
set key top right
set grid
set xlabel "simulated minutes"
set ylabel "us per frame"
set yrange [0:*]
plot data using 1:2 skip 1 with lines lw 2 title "mean frame", \
     data using 1:3 skip 1 with lines lw 1 title "slowest frame"
set ylabel "memory"
set y2label "live routines"
set y2tics
set ytics nomirror
set y2range [0:*]
plot data using 1:($6/1024) skip 1 with lines lw 2 title "heap in use (MiB)", \
     data using 1:7 skip 1 with lines lw 2 title "resident (MiB)", \
     data using 1:5 skip 1 axes x1y2 with steps lw 1 title "live routines"
unset multiplot
