# The difficulty curve (tools/difficulty): win rate per level of each simulated player and
# the axes the perfect bot had left.
#   gnuplot -e "csv='difficulty.csv'; png='difficulty.png'; trials=200; seed=1; profiles='novice casual expert'" difficulty.gp
set datafile separator ","
set datafile columnheaders
set terminal pngcairo size 1400,860 font "DejaVu Sans,12" noenhanced
set output png
stats csv using 1 nooutput
first = STATS_min
last = STATS_max
stats csv using (column("bot_spare_axes")) nooutput
spare = STATS_max > 2 ? STATS_max : 2
ink(p) = p eq "novice" ? 0xe1780f : p eq "casual" ? 0x2864c8 : p eq "expert" ? 0x289646 : 0x963ca0
# The win rate the casual player's levels are tuned to, from 95 % at level 1 to 40 % at 100.
target(x) = 95 - 55.0 * (x - 1) / 99
set multiplot
set lmargin at screen 0.07
set rmargin at screen 0.97
set tmargin at screen 0.88
set bmargin at screen 0.42
set label 1 sprintf("Win rate per level, %d trials each, seed %d", trials, seed) at screen 0.5, screen 0.965 center font ",16"
set xrange [first-0.5:last+0.5]
set yrange [0:105]
set ytics 20
set ylabel "win rate %"
set grid ytics lc rgb "#dddddd"
set key at screen 0.97, screen 0.925 right horizontal
set xtics 10 nomirror
set mxtics 10
set style fill solid 1.0 noborder
set boxwidth 1
# Boss levels: a band behind the curves.
plot csv using 1:(column("boss") > 0 ? 105 : 1/0) with boxes lc rgb "#f8ded6" title "boss level", \
     target(x) with lines dt 2 lw 1.5 lc rgb "#969696" title "target for casual", \
     for [p in profiles] csv using 1:(column(p)) with linespoints lw 2 pt 7 ps 0.6 lc rgb ink(p) title p
set tmargin at screen 0.32
set bmargin at screen 0.08
set title "Axes the perfect bot had left (budget = targets + 2)" font ",13"
set ylabel "bot's spare axes"
set xlabel "level"
set yrange [0:spare + 1]
set ytics 1
unset label 1
set key default
set key top right horizontal opaque
set boxwidth 0.7
plot csv using 1:(column("bot_won") > 0 ? column("bot_spare_axes") : 1/0) with boxes lc rgb "#8b6e4e" title "spare axes", \
     csv using 1:(column("bot_won") > 0 ? 1/0 : 0.5) with points pt 2 ps 2 lc rgb "#be3c28" title "bot lost"
unset multiplot
