-- Run by demo_in_x.py inside the demo in a real X window: tells where the calendar button
-- is, reports each value DateBox1 takes, and once the picked day is shown saves the host's
-- own picture of the screen, then waits for the driver's word to close.
local x, y, w, h = rect(DateBox1)
print(string.format("button %d %d", x + w - 6, y + h // 2))
print(string.format("box %d %d %d %d", x, y, w, h))
io.stdout:flush()

function DateBox1_Change()
    print("value " .. Format(DateBox1.Value, "dd/mm/yyyy"))
    io.stdout:flush()
end

local saved = false
timer(200, function()
    if not saved and DateBox1.Value == Date(2024, 6, 16) then
        saved = true
        screenshot(os.getenv("TAVELO_E2E_SHOT"))
        print("ready")
        io.stdout:flush()
    end
    local done = io.open(os.getenv("TAVELO_E2E_DONE") or "", "r")
    if done then
        done:close()
        close()
    end
end)
