-- A form test for tavelo-host: the stored date loads, typing replaces it field by field,
-- and the calendar picks the next day.   tavelo-host test examples/host/orders.lua
today(Date(2024, 6, 15))
open("orders.json")

check(Delivered.Value == Date(2004, 3, 5), "the stored date loads: " .. tostring(Delivered.Value))

click(Delivered, 3)
keys("1207")
check(Format(Delivered.Value, "dd/mm/yyyy") == "12/07/2004", "typed 12 07: " .. tostring(Delivered.Value))

queue("{RIGHT}{ENTER}")
keys("{F4}")
check(Format(Delivered.Value, "dd/mm/yyyy") == "13/07/2004", "the calendar picks the next day")

local changes = 0
for _, e in ipairs(events()) do
    if e == "Delivered.Change" then changes = changes + 1 end
end
check(changes > 0, "the container heard Change")
