-- A CommandBox on a stored form: clicked with the mouse and the keyboard, disabled, and its
-- picture position set by name.
if not creatable("Tavelo.CommandBox") then
    check(false, "Tavelo.CommandBox cannot be created")
    return
end
open("controls_form.json")
check(Save.Text == "&Save", "the stored caption is loaded")

local function count(name)
    local n = 0
    for _, e in ipairs(events()) do
        if e == name then n = n + 1 end
    end
    return n
end

events()
click(Save)
check(count("Save.Click") == 1, "a mouse click raises Click once")
keys(" ")
check(count("Save.Click") == 1, "Space raises Click")
keys("~")
check(count("Save.Click") == 1, "Enter raises Click")

Save.AlignPicture = "Up Align"
check(Save.AlignPicture == eAlignPicture["Up Align"], "the picture position by name")
local ok, e = pcall(function() Save.AlignPicture = "Sideways" end)
check(not ok and e.number == 380, "an unknown position is refused with 380")

Save.Enabled = false
events()
click(Save)
check(count("Save.Click") == 0, "a disabled button raises no Click")
