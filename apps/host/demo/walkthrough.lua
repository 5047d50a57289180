-- The demo's walk-through when there is no display: what a person would do in the window,
-- done by script. Each step prints what it did; the host then prints the event log.
local function say(text) print("demo: " .. text) end

if DateBox1 then
    -- Type a day and a month into the first box: each field moves on when it is full.
    click(DateBox1, 3)
    keys("1207")
    say("typed 12 07 into DateBox1: " .. tostring(DateBox1.Value))

    -- F4 opens the calendar; Right and Enter pick the next day.
    queue("{RIGHT}{ENTER}")
    keys("{F4}")
    say("picked the next day in the calendar: " .. Format(DateBox1.Value, "dd/mm/yyyy"))

    -- The long pattern: Up steps the field that has the focus (the day).
    click(DateBox2, 3)
    keys("{UP}{UP}")
    say("DateBox2 now reads " .. Format(DateBox2.Value, "dd mmmm yyyy hh:nn:ss"))

    -- The nullable box starts empty and takes a date from code through ValueDB.
    say("DateBox4 empty: ValueDB is " .. (DateBox4.ValueDB == Null and "Null" or "a date"))
    DateBox4.ValueDB = Date(2024, 12, 25)
    say("DateBox4 set from code: " .. tostring(DateBox4.Value))

    -- The limited box keeps its value inside 2024.
    DateBox5.Value = Date(2030, 1, 1)
    say("DateBox5 asked for 2030, keeps " .. tostring(DateBox5.Value))
end

if ProgressBox1 then
    events()
    advance(2000)
    local times = 0
    for _, e in ipairs(events()) do
        if e:find("^ProgressBox1%.TimerChange") then times = times + 1 end
    end
    say("after two seconds the bars read " .. ProgressBox1.Value .. ", " ..
        ProgressBox2.Value .. ", " .. ProgressBox3.Value .. "; ProgressBox1 told its times " ..
        times .. " times")
end

if CommandBox1 then
    click(CommandBox3)
    say("clicked CommandBox3")
end
