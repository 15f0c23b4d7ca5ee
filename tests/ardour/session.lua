-- Ardour as a second host for filigree (run by tests/ardour/run_ardour.py).
-- Phase "create": a bus with a sine generator and filigree, parameters set
-- through the host, a dry and a wet export, save. Phase "reload": the saved
-- session opened again, its parameters reported, a second wet export.
-- Each phase prints "phase=done" once its work is on disk: Ardour's own
-- session teardown may hang afterwards, and the driver does not wait for it.
-- args: PHASE PLUGIN_DIR SESSION_DIR OUT_DIR NAME=VALUE...
local phase, plugin_dir, session_dir, out_dir = arg[1], arg[2], arg[3], arg[4]
local wanted = {}
for i = 5, #arg do
	local name, value = string.match(arg[i], "^([^=]+)=(.+)$")
	wanted[name] = tonumber(value)
end

local rate = 48000
local seconds = 4

local function filigree_uid()
	for p in ARDOUR.LuaAPI.list_plugins():iter() do
		if p.name == "filigree" and p.type == ARDOUR.PluginType.VST3 then
			return p.unique_id
		end
	end
end

-- The control-input index of every parameter, by its name.
local function parameter_indices(proc)
	local plug = proc:to_insert():plugin(0)
	local indices, n = {}, 0
	for j = 0, plug:parameter_count() - 1 do
		if plug:parameter_is_control(j) and plug:parameter_is_input(j) then
			indices[plug:parameter_label(j)] = n
			n = n + 1
		end
	end
	return indices
end

local function find_filigree(route)
	for i = 0, 16 do
		local proc = route:nth_plugin(i)
		if proc:isnil() then break end
		if string.find(proc:display_name(), "filigree") then return proc end
	end
end

local function export(name)
	local e = Session:simple_export()
	assert(e:set_preset("75969a1c-3133-4694-864b-a1fa50e43348"), "no export preset")
	e:set_folder(out_dir)
	e:set_name(name)
	e:set_range(0, rate * seconds)
	assert(e:run_export(), "export " .. name .. " failed")
	print("export=" .. name)
end

local function report(prefix, proc)
	local indices = parameter_indices(proc)
	for name, _ in pairs(wanted) do
		assert(indices[name], "no parameter " .. name)
		print(prefix .. "." .. name .. "=" .. ARDOUR.LuaAPI.get_processor_param(proc, indices[name], true))
	end
end

ARDOUR.config():set_plugin_path_vst3(plugin_dir)

if phase == "create" then
	local s = create_session(session_dir, "validate", rate)
	assert(s, "cannot create the session")
	local uid = filigree_uid()
	assert(uid, "filigree is not in Ardour's plug-in list")

	local routes = Session:new_audio_route(2, 2, nil, 1, "fx", ARDOUR.PresentationInfo.Flag.AudioBus, ARDOUR.PresentationInfo.max_order)
	local bus = routes:front()
	local gen = ARDOUR.LuaAPI.new_luaproc(Session, "SinGen")
	assert(not gen:isnil(), "no sine generator")
	bus:add_processor_by_index(gen, 0, nil, true)
	local fx = ARDOUR.LuaAPI.new_plugin(Session, uid, ARDOUR.PluginType.VST3, "")
	assert(not fx:isnil(), "cannot instantiate filigree")
	bus:add_processor_by_index(fx, 1, nil, true)

	local indices = parameter_indices(fx)
	for name, value in pairs(wanted) do
		assert(indices[name], "no parameter " .. name)
		ARDOUR.LuaAPI.set_processor_param(fx, indices[name], value)
	end
	report("set", fx)

	fx:deactivate()
	export("dry")
	fx:activate()
	export("wet")
	Session:save_state("", false, false, false, false, false)
else
	local s = load_session(session_dir, "validate")
	assert(s, "cannot reload the session")
	local reloaded
	for r in Session:get_routes():iter() do
		if r:name() == "fx" then reloaded = find_filigree(r) end
	end
	assert(reloaded, "filigree is gone from the reloaded session")
	report("reloaded", reloaded)
	export("reloaded")
end
print("phase=done")
io.stdout:flush()
-- Ardour 7.3's session teardown after simple exports can hang or corrupt its
-- heap (in its export profile manager); everything is on disk, so leave now.
os.exit(0)
