# The level funnel (scripts/funnel): gnuplot -e "csv='funnel.csv'; png='funnel.png'" funnel.gp
# Top: players who entered and won each level, and those who left the game there. Bottom:
# of those who entered, the share who lost out of axes, on a bomb, were revived, saw the
# level-end ad.
set datafile separator ","
set terminal pngcairo size 1400,860 font "DejaVu Sans,12" noenhanced
set output png
stats csv using 1 skip 1 nooutput
last = STATS_max
stats csv using 2 skip 1 nooutput
# Shares of a handful of players are noise: the lower panel shows levels with enough of them.
enough = STATS_max * 0.05 > 10 ? STATS_max * 0.05 : 10
set multiplot layout 2,1 margins 0.07,0.97,0.08,0.93 spacing 0,0.09
set title "Level funnel: players who reached each level" font ",16"
set key top right horizontal
set grid ytics lc rgb "#dddddd"
set xrange [0.5:last+0.5]
set yrange [0:*]
set ylabel "players"
set style fill solid 0.85 noborder
set boxwidth 0.7
set xtics 10 nomirror
set mxtics 10
plot csv using 1:8 skip 1 with boxes lc rgb "#c0504d" title "left the game here", \
     csv using 1:2 skip 1 with linespoints lw 2 pt 7 ps 0.6 lc rgb "#2f6db5" title "entered", \
     csv using 1:3 skip 1 with linespoints lw 2 pt 7 ps 0.6 lc rgb "#3a9a4a" title "won"
set title sprintf("What happened to those who entered (levels entered by %d players or more)", enough) font ",14"
set ylabel "% of players who entered"
set xlabel "level"
set yrange [0:100]
share(col) = column(2) >= enough ? 100.0 * column(col) / column(2) : 1/0
plot csv using 1:(share(4)) skip 1 with linespoints lw 2 pt 7 ps 0.5 lc rgb "#e07a14" title "lost out of axes", \
     csv using 1:(share(5)) skip 1 with linespoints lw 2 pt 7 ps 0.5 lc rgb "#8c1c13" title "lost on a bomb", \
     csv using 1:(share(6)) skip 1 with linespoints lw 2 pt 7 ps 0.5 lc rgb "#7b4fa8" title "revived by the video", \
     csv using 1:(share(7)) skip 1 with linespoints lw 2 pt 7 ps 0.5 lc rgb "#777777" title "saw the level-end ad"
unset multiplot
