-- The level funnel: per level, how many players entered it, won it, lost it out of axes or
-- on a bomb, were revived by the video, saw the level-end ad after it, and left the game
-- there (it was the last level they entered), with the median time of a win in seconds.
--
-- Input: one table, events(player, seq, time, event, param), a row per line of the players'
-- analytics.jsonl files: `player` names the player (scripts/funnel: the data folder), `seq`
-- orders a player's lines, `event` and `param` are the line's members. Written in plain SQL
-- (common table expressions, window functions, SUBSTR, INSTR, CAST): a warehouse that reads
-- the JSON lines runs it with its own names for the table and the string functions (see
-- docs/publisher.md, "Reading your funnel").
WITH
-- levelN_enter, levelN_success, levelN_fail, levelN_bomb: the level and what happened.
level_events AS (
  SELECT player, seq,
         CAST(SUBSTR(event, 6, INSTR(event, '_') - 6) AS INTEGER) AS level,
         SUBSTR(event, INSTR(event, '_') + 1) AS what
  FROM events
  WHERE SUBSTR(event, 1, 5) = 'level'
    AND SUBSTR(event, INSTR(event, '_') + 1) IN ('enter', 'success', 'fail', 'bomb')
),
-- A value of the parameter text "reporter,unity|key,value|...": after "|game_level," or
-- "|game_duration,", up to the next "|".
params AS (
  SELECT player, seq, event,
         SUBSTR(param, INSTR(param, '|game_level,') + 12) AS level_rest,
         CASE WHEN INSTR(param, '|game_duration,') > 0
              THEN SUBSTR(param, INSTR(param, '|game_duration,') + 15) END AS duration_rest,
         param
  FROM events
  WHERE event IN ('um_plus_game_level', 'um_plus_game_bonus') AND INSTR(param, '|game_level,') > 0
),
level_params AS (
  SELECT player, seq, event, param,
         CAST(CASE WHEN INSTR(level_rest, '|') > 0 THEN SUBSTR(level_rest, 1, INSTR(level_rest, '|') - 1)
                   ELSE level_rest END AS INTEGER) AS level,
         CAST(CASE WHEN INSTR(duration_rest, '|') > 0 THEN SUBSTR(duration_rest, 1, INSTR(duration_rest, '|') - 1)
                   ELSE duration_rest END AS REAL) AS duration_ms
  FROM params
),
wins AS (
  SELECT level, duration_ms / 1000.0 AS seconds,
         ROW_NUMBER() OVER (PARTITION BY level ORDER BY duration_ms) AS n,
         COUNT(*) OVER (PARTITION BY level) AS wins
  FROM level_params
  WHERE event = 'um_plus_game_level' AND INSTR(param, '|game_status,1|') > 0
),
median_win AS (
  SELECT level, AVG(seconds) AS median_seconds
  FROM wins
  WHERE n IN ((wins + 1) / 2, (wins + 2) / 2)
  GROUP BY level
),
-- A loss on a bomb is reported as every loss is (levelN_fail), then marked by levelN_bomb.
bomb_losses AS (
  SELECT f.player, f.level
  FROM level_events f JOIN level_events b
    ON b.player = f.player AND b.seq = f.seq + 1 AND b.level = f.level AND b.what = 'bomb'
  WHERE f.what = 'fail'
),
axe_losses AS (
  SELECT f.player, f.level
  FROM level_events f
  WHERE f.what = 'fail' AND NOT EXISTS (
    SELECT 1 FROM level_events m
    WHERE m.player = f.player AND m.seq = f.seq + 1 AND m.level = f.level AND m.what = 'bomb')
),
-- The level-end ad belongs to the level whose win came last before it.
interstitials AS (
  SELECT t.player,
         (SELECT e.level FROM level_events e
          WHERE e.player = t.player AND e.what = 'success' AND e.seq = (
            SELECT MAX(e2.seq) FROM level_events e2
            WHERE e2.player = t.player AND e2.what = 'success' AND e2.seq < t.seq)) AS level
  FROM events t
  WHERE t.event = 'iner_trigger'
),
last_entered AS (
  SELECT e.player, e.level
  FROM level_events e
  WHERE e.what = 'enter' AND e.seq = (
    SELECT MAX(e2.seq) FROM level_events e2 WHERE e2.player = e.player AND e2.what = 'enter')
),
levels AS (
  SELECT DISTINCT level FROM level_events WHERE what = 'enter'
)
SELECT l.level,
       (SELECT COUNT(DISTINCT player) FROM level_events e WHERE e.level = l.level AND e.what = 'enter') AS entered,
       (SELECT COUNT(DISTINCT player) FROM level_events e WHERE e.level = l.level AND e.what = 'success') AS won,
       (SELECT COUNT(DISTINCT player) FROM axe_losses a WHERE a.level = l.level) AS lost_axes,
       (SELECT COUNT(DISTINCT player) FROM bomb_losses b WHERE b.level = l.level) AS lost_bomb,
       (SELECT COUNT(DISTINCT player) FROM level_params p
        WHERE p.level = l.level AND p.event = 'um_plus_game_bonus') AS revived,
       (SELECT COUNT(DISTINCT player) FROM interstitials i WHERE i.level = l.level) AS interstitial,
       (SELECT COUNT(*) FROM last_entered x WHERE x.level = l.level) AS left_here,
       (SELECT ROUND(median_seconds, 1) FROM median_win m WHERE m.level = l.level) AS median_win_s
FROM levels l
ORDER BY l.level;
