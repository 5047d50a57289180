-- A DateBox on a stored form, driven as a user drives it: typing, the calendar by keyboard
-- and by a click on its button, limits, Null, and the form saved and read back.
today(Date(2024, 6, 15))
open("datebox_form.json")

check(Shipped.Value == Date(2024, 6, 15), "the stored value is loaded")
check(Due.ValueDB == Null, "a box stored without a value is empty")

-- Typing: the day, then the month; each full field moves on to the next.
click(Shipped, 3)
events()
keys("0307")
check(Shipped.Value == Date(2024, 7, 3), "typed 03 07: " .. tostring(Shipped.Value))
local changes = 0
for _, e in ipairs(events()) do
    if e == "Shipped.Change" then changes = changes + 1 end
end
check(changes >= 2, "typing raised Change (" .. changes .. " times)")

-- F4 opens the calendar; Down moves a week, Enter picks.
queue("{DOWN}{ENTER}")
keys("{F4}")
check(Shipped.Value == Date(2024, 7, 10), "a week later from the calendar: " .. tostring(Shipped.Value))

-- A real click on the calendar button at the right edge; Left and Enter pick the day before.
queue("{LEFT}{ENTER}")
local width = Shipped.Width // 15
click(Shipped, width - 6)
check(Shipped.Value == Date(2024, 7, 9), "the button opens the calendar: " .. tostring(Shipped.Value))

-- Escape leaves the value as it was.
queue("{ESC}")
keys("{F4}")
check(Shipped.Value == Date(2024, 7, 9), "Escape keeps the value")

-- Limits: a date outside is not taken; Null empties a nullable box.
Due.Value = Date(2024, 3, 1)
Due.Value = Date(2030, 1, 1)
check(Due.Value == Date(2024, 3, 1), "outside MaxDate the value stays: " .. tostring(Due.Value))
Due.ValueDB = Null
check(Due.ValueDB == Null, "ValueDB takes Null")

-- Wrong values raise the runtime's errors, which a script may catch.
local ok, e = pcall(function() Shipped.Value = "not a date" end)
check(not ok and e.number == 13, "a bad date is a type mismatch (" .. tostring(e) .. ")")

-- An unfocused box paints the window colour (white) behind its text, right of the digits.
local middle = (Due.Height // 15) // 2
check(pixel(Due, width - 30, middle) == 0xFFFFFF,
      string.format("window colour inside the box: %06X", pixel(Due, width - 30, middle)))

-- Saved and read back, the typed value is what the file holds.
local saved = os.tmpname()
save(saved)
open(saved)
check(Shipped.Value == Date(2024, 7, 9), "the saved form reads back the value")
os.remove(saved)
