# Frame time and memory of the soak over simulated time.
# gnuplot -e "data='soak.csv'; out='soak.png'" scripts/soak.gnuplot
set datafile separator ","
set terminal pngcairo size 1000,620 noenhanced font "sans,11"
set output out
set multiplot layout 2,1 title "Soak: one simulated hour of patrol, doors and a moving player"
set grid
set key top left horizontal
set xlabel "simulated minutes"
# Frames are a few microseconds; a slow one (the machine busy elsewhere) is a hundred.
set logscale y
set ylabel "us per frame (log scale)"
set yrange [0.5:5000]
plot data using 1:2 skip 1 with lines lw 2 title "mean frame of each 10 s", \
     data using 1:3 skip 1 with lines lw 1 title "slowest frame of each 10 s"
unset logscale y
set ylabel "MiB"
set yrange [0:*]
set offsets 0, 0, graph 0.5, 0
set y2label "live routines"
set y2tics
set ytics nomirror
stats data using 5 skip 1 name "R" nooutput
set y2range [0:R_max * 2 + 1]
plot data using 1:($6/1024) skip 1 with lines lw 2 title "heap in use", \
     data using 1:7 skip 1 with lines lw 2 title "resident", \
     data using 1:5 skip 1 axes x1y2 with steps lw 2 dt 2 title "live routines (right axis)"
unset multiplot
