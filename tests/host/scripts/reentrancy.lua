-- Handlers that pull the form from under the control raising the event: the control finishes
-- its own work on the old form, the script goes on with the new one, and nothing is lost.
open("datebox_form.json")
local old = Shipped
local reopened = 0
function Shipped_Change()
    if reopened == 0 then
        reopened = reopened + 1
        open("datebox_form.json")
    end
end
click(Shipped, 3)
keys("1")
check(reopened == 1, "the handler replaced the form while the box was raising Change")
check(Shipped ~= old, "the script sees the new form's box")
check(Shipped.Value == Date(2024, 6, 15), "the new form holds its stored value")
local ok, e = pcall(function() return old.Value end)
check(not ok and e.number == 91, "the old box is refused (" .. tostring(e) .. ")")

-- A handler that unloads the form: the key that raised it is handled to the end.
function Due_KeyDown(KeyCode, Shift)
    close()
end
click(Due, 3)
keys("5")
check(pcall(function() return Due.ValueDB end), "the box still answers after its form unloaded")
