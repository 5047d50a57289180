-- The demo's own handlers. Every event already reaches the log pane; these add what the
-- demo shows on top: the progress bars run on a timer and start over when they are full.
if ProgressBox1 then
    local bars = { ProgressBox1, ProgressBox2, ProgressBox3 }
    local step = { 0, 0, 0 }
    -- A bar set to its minimum starts timing; TimerChange then reports the elapsed and
    -- estimated times until it reaches its maximum.
    for _, bar in ipairs(bars) do bar.Value = 0 end
    timer(100, function()
        for i, bar in ipairs(bars) do
            step[i] = step[i] + i
            if step[i] > 100 then step[i] = 0 end
            bar.Value = step[i]
        end
    end)
end

if CommandBox1 then
    -- A click on any button writes its caption into the log as well.
    for i = 1, 5 do
        _G["CommandBox" .. i .. "_Click"] = function()
            print("clicked " .. _G["CommandBox" .. i].Text)
        end
    end
end
