-- A ProgressBox on a stored form: timing on the virtual clock from its minimum to its maximum,
-- and its gradient style set by name.
if not creatable("Tavelo.ProgressBox") then
    check(false, "Tavelo.ProgressBox cannot be created")
    return
end
open("controls_form.json")
check(Copying.Text == "Copying", "the stored caption is loaded")

Copying.MinValue = 0
Copying.MaxValue = 200
Copying.Value = 0
events()
advance(1000)
local times = {}
for _, e in ipairs(events()) do
    local elapsed = e:match("^Copying%.TimerChange (%d+)")
    if elapsed then times[#times + 1] = tonumber(elapsed) end
end
check(#times == 4, "four TimerChange in a second at 250 ms (" .. #times .. ")")
check(times[#times] == 1000, "the last one tells a second elapsed (" .. tostring(times[#times]) .. ")")

Copying.Value = 50
check(Copying.Percentual == 25, "a quarter of the range is 25 percent (" .. Copying.Percentual .. ")")
Copying.Value = 200
events()
advance(1000)
check(#events() == 0, "at its maximum the bar stops timing")

Copying.GradientStyle = "Gaussian"
check(Copying.GradientStyle == 1, "the gradient style by name")
